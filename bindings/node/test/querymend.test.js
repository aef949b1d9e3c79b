'use strict';
// The Node.js package against the fixture dictionaries (QM_TEST_DICTIONARIES):
// english.dic holds black cat cut darn day heck mat on quota sat tea ten the,
// french.dic chat le, banned.txt bans darn heck. QM_NODE_PACKAGE is the
// package folder the build put together.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');

const pkg = process.env.QM_NODE_PACKAGE;
const { Querymend, MAX_ALTERNATIVES, version } = require(pkg);
const FOLDER = process.env.QM_TEST_DICTIONARIES;

test('each query call answers the same in both forms', async () => {
  const q = new Querymend(FOLDER);
  const cases = [
    ['correct', ['teh cat'], 'the cat'],
    ['correct', ['the cat'], ''],
    ['alternatives', ['teh cat'], ['the cat', 'ten cat', 'tea cat']],
    ['alternatives', ['teh cat', 1], ['the cat']],
    ['alternatives', ['teh cat', MAX_ALTERNATIVES], ['the cat', 'ten cat', 'tea cat']],
    ['safe', ['teh cat sat on teh mat'], 'cat sat on mat'],
    ['check', ['cat'], true],
    ['check', ['teh'], false],
    ['suggest', ['teh'], ['the', 'ten', 'tea']],
  ];
  for (const [name, args, expected] of cases) {
    const pending = q[name](...args);
    assert.ok(pending instanceof Promise, name);
    assert.deepStrictEqual(await pending, expected, `${name}(${args})`);
    assert.deepStrictEqual(q[`${name}Sync`](...args), expected, `${name}Sync(${args})`);
  }
});

test('many calls in flight on one object and on several settle correctly', async () => {
  const shared = new Querymend(FOLDER);
  const others = await Promise.all([Querymend.create(FOLDER), Querymend.create(FOLDER)]);
  assert.ok(others[0] instanceof Querymend);
  const calls = [];
  for (let i = 0; i < 60; ++i) {
    calls.push(shared.correct('teh cat').then((r) => assert.strictEqual(r, 'the cat')));
    calls.push(others[i % 2].alternatives('teh mat', 2).then((r) => assert.deepStrictEqual(r, ['the mat', 'ten mat'])));
  }
  await Promise.all(calls);
});

test('settings: languages as a list or a string, mode, word lists as iterables', () => {
  const q = new Querymend(FOLDER);
  assert.deepStrictEqual(q.languages(), ['english', 'french']);
  for (const [selection, cat, chat] of [
    [['french'], false, true],
    [new Set(['english', 'french']), true, true],
    [[], false, false],
    ['english', true, false],
  ]) {
    q.setLanguages(selection);
    assert.deepStrictEqual([q.checkSync('cat'), q.checkSync('chat')], [cat, chat], String(selection));
  }
  assert.throws(() => q.setLanguages(['english,french']), RangeError);
  q.setLanguages('ALL');

  q.setBannedWords(new Set(['cat']));
  assert.strictEqual(q.safeSync('teh cat sat'), 'sat');
  q.setBannedWords([]);
  q.addCustomWords('site', (function* words() { yield 'querymend'; })());
  assert.strictEqual(q.checkSync('querymend'), true);
  q.addCustomDictionary('no-such-file.txt'); // ignored, as the class does

  assert.strictEqual(q.mode, 'classic');
  q.mode = 'best';
  assert.strictEqual(q.correctSync('Teh cat'), 'The cat');
  assert.throws(() => { q.mode = 'fast'; }, (e) => e.number === 5);
  assert.strictEqual(q.mode, 'best');
});

test('failures carry number, source and description, thrown or rejected', async () => {
  const q = new Querymend(FOLDER);
  assert.throws(() => q.setLanguages(['english', 'latin']), (e) =>
    e instanceof Error && e.number === 100 && e.source === 'ASP Querymend' && e.description.includes('latin'));
  assert.strictEqual(q.checkSync('cat'), true); // english, before the failing name, stays selected
  assert.throws(() => new Querymend(path.join(FOLDER, 'no-such-folder/')), (e) => e.number === 76);
  await assert.rejects(Querymend.create(path.join(FOLDER, 'no-such-folder/')), (e) => e.number === 76);
  await assert.rejects(Querymend.create(3), TypeError);
});

test('wrong argument types are TypeErrors, never a crash', async () => {
  const q = new Querymend(FOLDER);
  const bad = [
    () => q.correctSync(),
    () => q.correctSync(42),
    () => q.alternativesSync('teh', '3'),
    () => q.setBannedWords('cat'),
    () => q.setBannedWords(['ok', 7]),
    () => q.addCustomWords('id', 5),
    () => new Querymend(3),
  ];
  for (const call of bad) assert.throws(call, TypeError, call.toString());
  // The asynchronous forms reject instead of throwing.
  await assert.rejects(q.correct(null), TypeError);
  await assert.rejects(q.alternatives('teh', NaN), RangeError);
  assert.throws(() => q.alternativesSync('teh', 1.5), RangeError);
  // Text that is not well-formed UTF-16 still gets an answer.
  assert.strictEqual(typeof q.correctSync('te\udce9h cat'), 'string');
});

test('the package folder: its version is the library\'s, its types name every call', async () => {
  const fs = require('node:fs');
  assert.strictEqual(require(path.join(pkg, 'package.json')).version, version);
  const types = fs.readFileSync(path.join(pkg, 'index.d.ts'), 'utf8');
  const methods = Object.getOwnPropertyNames(Querymend.prototype).filter((n) => n !== 'constructor');
  for (const name of methods) assert.match(types, new RegExp(`\\b${name}\\b`), name);
  for (const name of ['create', 'MAX_ALTERNATIVES']) assert.match(types, new RegExp(`\\b${name}\\b`), name);
  // ES modules import the names too.
  const esm = await import(require('node:url').pathToFileURL(path.join(pkg, 'index.js')));
  assert.deepStrictEqual([esm.Querymend, esm.MAX_ALTERNATIVES, esm.version], [Querymend, MAX_ALTERNATIVES, version]);
});
