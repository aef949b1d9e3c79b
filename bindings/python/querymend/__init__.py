"""Corrects the queries people type into a search box ("did you mean ...").

    >>> import querymend
    >>> with querymend.Querymend() as q:
    ...     q.correct("teh cat")
    'the cat'

Text is str (bytes are read as UTF-8); lists of words may be any iterable of
str. Failures raise querymend.Error, which carries number, source and
description.
"""
from __future__ import annotations

from typing import Iterable, List, Optional, Union

from . import _querymend
from ._querymend import Error, __version__

__all__ = ["Error", "MAX_ALTERNATIVES", "Querymend", "__version__"]

#: The most alternative queries one call returns; larger requests are cut to it.
MAX_ALTERNATIVES = 1025

Text = Union[str, bytes]


def _closed() -> Error:
    # The number the library gives a call on an object that no longer has one.
    e = Error("error 424 (ASP Querymend): the corrector is closed")
    e.number, e.source, e.description = 424, "ASP Querymend", "the corrector is closed"
    return e


def _words(words: Iterable[Text], what: str) -> List[Text]:
    # A lone str is iterable too, letter by letter: almost always a mistake.
    if isinstance(words, (str, bytes)):
        raise TypeError(f"{what} must be an iterable of words, not a single {type(words).__name__}")
    return list(words)


class Querymend:
    """A query corrector over a dictionary folder.

    Querymend(dictionary_folder=None) loads the dictionaries of the folder
    (None: $QUERYMEND_DICTIONARIES, else the installed ones) and its
    banned.txt, and selects every installed language.

    >>> q = Querymend()
    >>> q.alternatives("teh cat", max=2)
    ['the cat', 'ten cat']
    >>> q.safe("teh cat sat")
    'cat sat'
    >>> q.check("cat"), q.check("teh")
    (True, False)

    One object per thread for parallel work; an object shared between
    threads serves them one at a time. As a context manager the object is
    closed on leaving the block, after which every call raises Error 424.
    """

    MAX_ALTERNATIVES = MAX_ALTERNATIVES

    def __init__(self, dictionary_folder: Optional[str] = None) -> None:
        self._q: Optional[_querymend.Querymend] = _querymend.Querymend(dictionary_folder)

    @property
    def _native(self) -> _querymend.Querymend:
        q = self._q
        if q is None:
            raise _closed()
        return q

    # Queries

    def correct(self, query: Text) -> str:
        """The corrected query, or '' when nothing needs correcting.

        >>> Querymend().correct("teh cat"), Querymend().correct("the cat")
        ('the cat', '')
        """
        return self._native.correct(query)

    def alternatives(self, query: Text, max: int = 3) -> List[str]:  # noqa: A002 (the library's name)
        """Up to max alternative queries (1 to MAX_ALTERNATIVES), best first;
        [] when nothing needs correcting."""
        return self._native.alternatives(query, max)

    def safe(self, query: Text) -> str:
        """The words of the query that pass the check, joined by single blanks."""
        return self._native.safe(query)

    def check(self, word: Text) -> bool:
        """Whether one word passes the check."""
        return self._native.check(word)

    def suggest(self, word: Text) -> List[str]:
        """The ranked suggestions for one word, best first.

        >>> Querymend().suggest("teh")[0]
        'the'
        """
        return self._native.suggest(word)

    # Settings

    def languages(self) -> List[str]:
        """The installed language names."""
        return self._native.languages()

    def set_languages(self, languages: Union[str, Iterable[str]]) -> None:
        """Selects languages: 'ALL', 'NONE', names separated by ',', or an
        iterable of names (an empty one selects none).

        Raises Error 100 at the first name without a dictionary, keeping the
        names before it selected; ValueError for a name holding ','.

        >>> q = Querymend()
        >>> q.set_languages(["english"])
        >>> q.set_languages({"latin"})  # doctest: +ELLIPSIS
        Traceback (most recent call last):
          ...
        querymend.Error: error 100 (ASP Querymend): ...
        """
        if not isinstance(languages, str):
            names = list(languages)
            for name in names:
                if not isinstance(name, str):
                    raise TypeError(f"a language name must be str, not {type(name).__name__}")
                if "," in name:
                    raise ValueError(f"a language name cannot hold ',': {name!r}")
            languages = ",".join(names) if names else "NONE"
        self._native.set_languages(languages)

    @property
    def mode(self) -> str:
        """The correction mode: 'classic' (the default) or 'best'. Setting any
        other raises Error 5.

        >>> q = Querymend()
        >>> q.mode
        'classic'
        >>> q.mode = "best"
        >>> q.correct("Teh cat")
        'The cat'
        """
        return self._native.mode()

    @mode.setter
    def mode(self, mode: str) -> None:
        self._native.set_mode(mode)

    def set_mode(self, mode: str) -> None:
        """Selects the correction mode, as assigning mode does."""
        self._native.set_mode(mode)

    def add_custom_dictionary(self, file: str) -> None:
        """Adds a word-list file of the dictionary folder, or at an absolute
        path. A missing or unreadable file is ignored."""
        self._native.add_custom_dictionary(file)

    def add_custom_words(self, id: str, words: Iterable[Text], overwrite: bool = False) -> None:  # noqa: A002
        """Adds words (any iterable of str) under an identifier; an identifier
        already built keeps its words unless overwrite is True.

        >>> q = Querymend()
        >>> q.add_custom_words("site", (w.lower() for w in ["Querymend"]))
        >>> q.check("querymend")
        True
        """
        self._native.add_custom_words(id, _words(words, "words"), overwrite)

    def set_banned_words(self, words: Iterable[Text]) -> None:
        """Banned words (any iterable of str) in addition to banned.txt,
        replacing those of an earlier call.

        >>> q = Querymend()
        >>> q.set_banned_words({"cat"})
        >>> q.safe("teh cat sat")
        'sat'
        """
        self._native.set_banned_words(_words(words, "words"))

    # Lifetime

    def close(self) -> None:
        """Releases the corrector; later calls raise Error 424. Closing
        twice is harmless."""
        self._q = None

    @property
    def closed(self) -> bool:
        """Whether close() was called."""
        return self._q is None

    def __enter__(self) -> "Querymend":
        if self.closed:  # a closed object cannot be entered again
            raise _closed()
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.close()

    def __repr__(self) -> str:
        if self._q is None:
            return "<querymend.Querymend closed>"
        return f"<querymend.Querymend mode={self.mode!r}>"
