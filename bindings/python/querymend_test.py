"""The Python module against the fixture dictionaries (QM_TEST_DICTIONARIES):
english.dic holds black cat cut darn day heck mat on quota sat tea ten the,
french.dic chat le, banned.txt bans darn heck."""
import ast
import doctest
import importlib.util
import os
import subprocess
import sys
import tempfile
import threading
import unittest

import querymend
from querymend import _querymend

FOLDER = os.environ["QM_TEST_DICTIONARIES"]


class QueriesTest(unittest.TestCase):
    def setUp(self):
        self.q = querymend.Querymend(FOLDER)

    def test_query_calls(self):
        self.assertEqual(self.q.correct("teh cat"), "the cat")
        self.assertEqual(self.q.correct("the cat"), "")
        self.assertEqual(self.q.alternatives("teh cat"), ["the cat", "ten cat", "tea cat"])
        self.assertEqual(self.q.alternatives("teh cat", max=1), ["the cat"])
        self.assertEqual(self.q.alternatives("the cat"), [])
        self.assertEqual(self.q.safe("teh cat sat on teh mat"), "cat sat on mat")
        self.assertTrue(self.q.check("cat"))
        self.assertFalse(self.q.check("teh"))
        self.assertEqual(self.q.suggest("teh")[0], "the")

    def test_settings(self):
        self.assertEqual(self.q.languages(), ["english", "french"])
        self.q.set_languages("french")
        self.assertFalse(self.q.check("cat"))
        self.q.set_languages("ALL")
        self.q.add_custom_words("site", ["querymend"])
        self.assertTrue(self.q.check("querymend"))
        self.q.add_custom_dictionary("no-such-file.txt")  # ignored, as the class does
        self.q.set_banned_words(["cat"])
        self.assertEqual(self.q.safe("teh cat sat"), "sat")
        self.q.set_banned_words([])
        self.assertEqual(self.q.safe("teh cat sat"), "cat sat")
        self.q.set_mode("best")  # keeps the case as typed
        self.assertEqual(self.q.correct("Teh cat"), "The cat")
        with self.assertRaises(querymend.Error) as caught:
            self.q.set_mode("fast")
        self.assertEqual(caught.exception.number, 5)

    def test_errors_carry_number_source_description(self):
        with self.assertRaises(querymend.Error) as caught:
            self.q.set_languages("english,latin")
        e = caught.exception
        self.assertEqual((e.number, e.source, e.kind), (100, "ASP Querymend", "caller"))
        self.assertIn("latin", e.description)
        self.assertIn("error 100", str(e))
        self.assertTrue(self.q.check("cat"))  # english, before the failing name, stays selected
        with self.assertRaises(querymend.Error) as caught:
            querymend.Querymend(os.path.join(FOLDER, "no-such-folder/"))
        self.assertNotEqual(caught.exception.number, 0)
        self.assertEqual(caught.exception.kind, "missing")

    def test_wrong_types_are_type_errors(self):
        for call in (lambda: self.q.correct(None),
                     lambda: self.q.correct(42),
                     lambda: self.q.alternatives("teh", max="3"),
                     lambda: self.q.set_banned_words("cat"),
                     lambda: self.q.add_custom_words("id", ["ok", 7]),
                     lambda: querymend.Querymend(3)):
            with self.assertRaises(TypeError):
                call()

    def test_text_that_is_not_utf8(self):
        # A lone surrogate cannot be encoded: refused before reaching the library.
        with self.assertRaises((TypeError, UnicodeError)):
            self.q.correct("te\udce9h")
        # Bytes are taken as UTF-8; invalid sequences read as U+FFFD.
        self.assertIsInstance(self.q.correct(b"te\xffh cat"), str)

    def test_docstrings(self):
        self.assertIn("search box", querymend.__doc__)
        for name in ("correct", "alternatives", "safe", "check", "suggest", "languages",
                     "set_languages", "add_custom_words", "set_banned_words"):
            self.assertTrue(getattr(querymend.Querymend, name).__doc__, name)


class PythonicTest(unittest.TestCase):
    """What the package adds to the compiled class: iterables, properties, lifetime."""

    def setUp(self):
        self.q = querymend.Querymend(FOLDER)

    def test_any_iterable_of_words(self):
        for words in ({"cat"}, ("cat",), (w for w in ["cat"]), iter(["cat"]), {"cat": 1}.keys()):
            self.q.set_banned_words(words)
            self.assertEqual(self.q.safe("teh cat sat"), "sat", words)
        self.q.add_custom_words("site", (w.lower() for w in ("QueryMend", "Docs")))
        self.assertTrue(self.q.check("querymend") and self.q.check("docs"))
        for bad in ("cat", b"cat", 7, None):
            with self.assertRaises(TypeError):
                self.q.set_banned_words(bad)

    def test_languages_as_list(self):
        cases = [  # (selection, whether "cat" then passes, whether "chat" does)
            (["french"], False, True),
            (("english", "french"), True, True),
            ((n for n in ["english"]), True, False),
            ([], False, False),
            ("english,french", True, True),
        ]
        for selection, cat, chat in cases:
            self.q.set_languages(selection)
            self.assertEqual((self.q.check("cat"), self.q.check("chat")), (cat, chat), selection)
        with self.assertRaises(querymend.Error) as caught:
            self.q.set_languages(["english", "latin", "french"])
        self.assertEqual(caught.exception.number, 100)
        self.assertEqual((self.q.check("cat"), self.q.check("chat")), (True, False))
        with self.assertRaises(ValueError):  # would otherwise select two names
            self.q.set_languages(["english,french"])
        with self.assertRaises(TypeError):
            self.q.set_languages(["english", 3])

    def test_mode_property_and_limit(self):
        self.assertEqual(querymend.Querymend.MAX_ALTERNATIVES, 1025)
        self.assertEqual(len(self.q.alternatives("teh cat", max=querymend.MAX_ALTERNATIVES)), 3)
        self.assertEqual(self.q.mode, "classic")
        self.q.mode = "best"
        self.assertEqual((self.q.mode, self.q.correct("Teh cat")), ("best", "The cat"))
        with self.assertRaises(querymend.Error) as caught:
            self.q.mode = "fast"
        self.assertEqual((caught.exception.number, self.q.mode), (5, "best"))

    def test_context_manager_closes(self):
        with querymend.Querymend(FOLDER) as q:
            self.assertEqual(q.correct("teh cat"), "the cat")
            self.assertFalse(q.closed)
        self.assertTrue(q.closed)
        self.assertIn("closed", repr(q))
        for call in (lambda: q.correct("teh"), lambda: q.mode, lambda: q.set_languages(["english"])):
            with self.assertRaises(querymend.Error) as caught:
                call()
            self.assertEqual(caught.exception.number, 424)
        q.close()  # again: harmless
        with self.assertRaises(querymend.Error):
            with q:
                pass
        with self.assertRaises(KeyError):  # the block's own exception goes through
            with querymend.Querymend(FOLDER) as q:
                raise KeyError("x")
        self.assertTrue(q.closed)

    def test_doc_examples(self):
        # The examples use the default folder: the fixture one, through the environment.
        os.environ["QUERYMEND_DICTIONARIES"] = FOLDER
        result = doctest.testmod(querymend, optionflags=doctest.ELLIPSIS, verbose=False)
        self.assertGreater(result.attempted, 10)
        self.assertEqual(result.failed, 0)

    def test_stub_matches_the_extension(self):
        package = os.path.dirname(querymend.__file__)
        self.assertTrue(os.path.isfile(os.path.join(package, "py.typed")))
        with open(os.path.join(package, "_querymend.pyi"), encoding="utf-8") as f:
            stub = ast.parse(f.read())
        cls = next(n for n in stub.body if isinstance(n, ast.ClassDef) and n.name == "Querymend")
        stubbed = {n.name for n in cls.body if isinstance(n, ast.FunctionDef) and not n.name.startswith("_")}
        compiled = {n for n in dir(_querymend.Querymend) if not n.startswith("_")}
        self.assertEqual(stubbed, compiled)

    @unittest.skipUnless(importlib.util.find_spec("mypy"), "mypy is not installed (Debian: python3-mypy)")
    def test_types_check_strictly(self):
        # The package itself, a caller using it rightly, and one that passes an int for text.
        use = ('import querymend\n'
               'q = querymend.Querymend()\n'
               'fixed: str = q.correct("teh cat")\n'
               'alternatives: list[str] = q.alternatives("teh cat", max=2)\n'
               'q.set_languages({"english"})\n'
               'q.mode = "best"\n'
               'q.add_custom_words("site", (w for w in ["x"]))\n')
        package = os.path.dirname(os.path.dirname(querymend.__file__))
        with tempfile.TemporaryDirectory() as scratch:
            good, bad = os.path.join(scratch, "good.py"), os.path.join(scratch, "bad.py")
            with open(good, "w", encoding="utf-8") as f:
                f.write(use)
            with open(bad, "w", encoding="utf-8") as f:
                f.write(use + "q.correct(3)\n")

            def mypy(*args):
                return subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental",
                                       "--cache-dir", os.path.join(scratch, "cache"), *args],
                                      env=dict(os.environ, MYPYPATH=package), capture_output=True, text=True)
            for args in (["-p", "querymend"], [good]):
                result = mypy(*args)
                self.assertEqual(result.returncode, 0, result.stdout)
            result = mypy(bad)
            self.assertIn('incompatible type "int"', result.stdout)


class ThreadsTest(unittest.TestCase):
    def run_threads(self, work, count=6):
        errors = []

        def guarded():
            try:
                work()
            except Exception as e:  # reported to the main thread
                errors.append(e)

        threads = [threading.Thread(target=guarded) for _ in range(count)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(errors, [])

    def test_an_object_per_thread(self):
        def work():
            q = querymend.Querymend(FOLDER)
            for _ in range(200):
                self.assertEqual(q.correct("teh cat"), "the cat")
                self.assertEqual(q.alternatives("teh mat", 2), ["the mat", "ten mat"])
        self.run_threads(work)

    def test_one_object_shared_by_threads(self):
        shared = querymend.Querymend(FOLDER)

        def work():
            for i in range(200):
                self.assertEqual(shared.correct("teh cat"), "the cat")
                self.assertEqual(shared.safe("teh cat sat"), "cat sat")
                shared.set_languages("ALL" if i % 2 else "english")
        self.run_threads(work)


if __name__ == "__main__":
    unittest.main()
