/** A failure of the corrector: thrown by the synchronous calls, the rejection of the asynchronous ones. */
export interface QuerymendError extends Error {
  /** 100 a language without a dictionary, 101 a custom dictionary file that does not exist,
   *  102 a banned-word list expected, 103 a damaged dictionary, 5 an invalid argument;
   *  others come from the file system (76 path not found). */
  number: number;
  source: string;
  description: string;
}

/** The most alternative queries one call returns; larger requests are cut to it. */
export const MAX_ALTERNATIVES: number;
/** The library's version, "MAJOR.MINOR.PATCH". */
export const version: string;

export type Mode = 'classic' | 'best';

/**
 * A query corrector. Each query call has an asynchronous form (a Promise; the work runs on
 * libuv's thread pool) and a synchronous one (NAMESync). Calls on one object take turns.
 */
export class Querymend {
  static readonly MAX_ALTERNATIVES: number;
  /** Loads the dictionaries of dictionaryFolder (default: $QUERYMEND_DICTIONARIES, else the installed ones). */
  constructor(dictionaryFolder?: string | null);
  /** As the constructor, with the dictionaries loaded on libuv's thread pool. */
  static create(dictionaryFolder?: string | null): Promise<Querymend>;

  /** The corrected query, or '' when nothing needs correcting. */
  correct(query: string): Promise<string>;
  correctSync(query: string): string;
  /** Up to max alternative queries (1 to 1025), best first; [] when nothing needs correcting. */
  alternatives(query: string, max?: number): Promise<string[]>;
  alternativesSync(query: string, max?: number): string[];
  /** The words of the query that pass the check, joined by single blanks. */
  safe(query: string): Promise<string>;
  safeSync(query: string): string;
  /** Whether one word passes the check. */
  check(word: string): Promise<boolean>;
  checkSync(word: string): boolean;
  /** The ranked suggestions for one word, best first. */
  suggest(word: string): Promise<string[]>;
  suggestSync(word: string): string[];

  /** The installed language names. */
  languages(): string[];
  /** 'ALL', 'NONE', names separated by ',', or an iterable of names; throws error 100 at the
   *  first name without a dictionary, keeping those before it selected. */
  setLanguages(languages: string | Iterable<string>): void;
  /** 'classic' (the default) or 'best'; setting another throws error 5. */
  mode: Mode;
  /** Adds a word-list file of the dictionary folder, or at an absolute path; a missing one is ignored. */
  addCustomDictionary(file: string): void;
  /** Adds words under an identifier; one already built keeps its words unless overwrite is true. */
  addCustomWords(id: string, words: Iterable<string>, overwrite?: boolean): void;
  /** Banned words in addition to banned.txt, replacing those of an earlier call. */
  setBannedWords(words: Iterable<string>): void;
}
