'use strict';
// The Querymend class over the compiled addon. Query calls come in two forms:
// correct() returns a Promise and does the work on libuv's thread pool, so the
// event loop never waits for it; correctSync() answers at once.
const path = require('path');

// The addon sits beside this file once installed; a build folder can name it.
const native = require(process.env.QUERYMEND_NODE_ADDON || path.join(__dirname, 'querymend.node'));

// A word list may be any iterable of strings but a string itself, which would
// otherwise be taken letter by letter.
function wordList(words) {
  if (typeof words === 'string' || words == null || typeof words[Symbol.iterator] !== 'function') {
    throw new TypeError('words must be an iterable of strings');
  }
  return Array.from(words);
}

// An asynchronous call reports every failure, a bad argument included,
// through its Promise.
function later(start) {
  try {
    return start();
  } catch (e) {
    return Promise.reject(e);
  }
}

// Marks the constructor call of create(), which brings its own addon object.
const made = Symbol('made');

class Querymend {
  #native;

  /** Loads the dictionaries of dictionaryFolder (by default $QUERYMEND_DICTIONARIES, else the installed ones). */
  constructor(dictionaryFolder, nativeObject) {
    this.#native = dictionaryFolder === made ? nativeObject : new native.Native(dictionaryFolder);
  }

  /** As the constructor, with the dictionaries loaded on the thread pool: a Promise of the object. */
  static create(dictionaryFolder) {
    return later(() => native.create(dictionaryFolder)).then((n) => new Querymend(made, n));
  }

  correct(query) { return later(() => this.#native.correct(query)); }
  correctSync(query) { return this.#native.correctSync(query); }
  alternatives(query, max = 3) { return later(() => this.#native.alternatives(query, max)); }
  alternativesSync(query, max = 3) { return this.#native.alternativesSync(query, max); }
  safe(query) { return later(() => this.#native.safe(query)); }
  safeSync(query) { return this.#native.safeSync(query); }
  check(word) { return later(() => this.#native.check(word)); }
  checkSync(word) { return this.#native.checkSync(word); }
  suggest(word) { return later(() => this.#native.suggest(word)); }
  suggestSync(word) { return this.#native.suggestSync(word); }

  languages() { return this.#native.languages(); }

  /** 'ALL', 'NONE', names separated by ',', or an iterable of names (empty: none). */
  setLanguages(languages) {
    if (typeof languages !== 'string') {
      const names = wordList(languages);
      for (const name of names) {
        if (typeof name !== 'string') throw new TypeError('a language name must be a string');
        if (name.includes(',')) throw new RangeError(`a language name cannot hold ',': ${name}`);
      }
      languages = names.length ? names.join(',') : 'NONE';
    }
    this.#native.setLanguages(languages);
  }

  get mode() { return this.#native.mode(); }
  set mode(mode) { this.#native.setMode(mode); }

  addCustomDictionary(file) { this.#native.addCustomDictionary(file); }
  addCustomWords(id, words, overwrite = false) { this.#native.addCustomWords(id, wordList(words), overwrite); }
  setBannedWords(words) { this.#native.setBannedWords(wordList(words)); }
}

Querymend.MAX_ALTERNATIVES = 1025;

// One assignment per name, the form that lets ES modules import them by name.
exports.Querymend = Querymend;
exports.MAX_ALTERNATIVES = Querymend.MAX_ALTERNATIVES;
exports.version = native.version;
