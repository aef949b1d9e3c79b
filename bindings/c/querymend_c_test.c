/* The C interface as a C89 program uses it. Argument: the fixture dictionary
   folder (english.dic: black cat cut darn day heck mat on quota sat tea ten
   the; french.dic: chat le; banned.txt: darn heck). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bindings/c/querymend_c.h"

/* Running totals that main prints. Any failure makes the exit status 1. */
static int failures = 0;
static int checks = 0;

/* The do-while(0) wrapper makes the macro a single statement, so it is safe after an unbraced if.
   A failing condition is printed as written, with its file and line. */
#define CHECK(cond)                                                  \
  do {                                                               \
    ++checks;                                                        \
    if (!(cond)) {                                                   \
      ++failures;                                                    \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
    }                                                                \
  } while (0)

static int valid_utf8(const char *s) {
  const unsigned char *p = (const unsigned char *)s;
  while (*p) {
    /* n is the number of continuation bytes the lead byte announces: 0 for 0xxxxxxx, 1 for
       110xxxxx, 2 for 1110xxxx, 3 for 11110xxx. Any other lead byte is invalid. */
    int n = *p < 0x80 ? 0 : (*p & 0xE0) == 0xC0 ? 1 : (*p & 0xF0) == 0xE0 ? 2 : (*p & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0) return 0;
    ++p;
    while (n-- > 0) {
      /* A sequence cut short meets the NUL, whose top bits are not 10, so the scan stops there
         without reading past the end. */
      if ((*p & 0xC0) != 0x80) return 0;
      ++p;
    }
  }
  return 1;
}

static int list_equals(char **list, const char *const *expected, size_t n) {
  size_t i;
  for (i = 0; i < n; ++i) {
    if (!list[i] || strcmp(list[i], expected[i]) != 0) return 0;
  }
  /* The list must end exactly at n, so a longer list fails. */
  return list[n] == NULL;
}

static void test_queries(qm_querymend *q) {
  qm_error err;
  char *s = NULL;
  char **list = NULL;
  /* count starts at 99 and ok at -1 so that a result the call never writes would fail the checks. */
  size_t count = 99;
  int ok = -1;
  static const char *const alternatives[] = {"the cat", "ten cat", "tea cat"};

  CHECK(qm_correct(q, "teh cat", &s, &err) == QM_OK && strcmp(s, "the cat") == 0);
  qm_free(s);
  CHECK(qm_correct(q, "the cat", &s, &err) == QM_OK && strcmp(s, "") == 0);
  qm_free(s);

  CHECK(qm_alternatives(q, "teh cat", 3, &list, &count, &err) == QM_OK);
  CHECK(count == 3 && list_equals(list, alternatives, 3));
  qm_free(list);
  /* With no correction there are zero entries, but the list is still allocated and
     NULL-terminated. */
  CHECK(qm_alternatives(q, "the cat", 3, &list, &count, &err) == QM_OK && count == 0 && list[0] == NULL);
  qm_free(list);

  CHECK(qm_safe(q, "teh cat sat on teh mat", &s, &err) == QM_OK && strcmp(s, "cat sat on mat") == 0);
  qm_free(s);

  CHECK(qm_check(q, "cat", &ok, &err) == QM_OK && ok == 1);
  CHECK(qm_check(q, "teh", &ok, &err) == QM_OK && ok == 0);
  CHECK(qm_suggest(q, "teh", &list, NULL, &err) == QM_OK && list[0] && strcmp(list[0], "the") == 0);
  qm_free(list);

  /* Invalid UTF-8 reads as U+FFFD: an answer, in valid UTF-8. */
  CHECK(qm_correct(q, "te\xff\xfeh c\xc3", &s, &err) == QM_OK && valid_utf8(s));
  qm_free(s);
}

static void test_settings(qm_querymend *q) {
  qm_error err;
  char *s = NULL;
  char **list = NULL;
  size_t count = 0;
  int ok = 0;
  static const char *const site[] = {"querymend"};
  static const char *const banned[] = {"cat"};
  static const char *const installed[] = {"english", "french"};

  CHECK(qm_languages(q, &list, &count, &err) == QM_OK && count == 2 && list_equals(list, installed, 2));
  qm_free(list);

  /* latin has no dictionary, so the call returns 100; english, named before it, stays selected. */
  CHECK(qm_set_languages(q, "english, latin", &err) == 100);
  CHECK(err.number == 100 && strcmp(err.source, "ASP Querymend") == 0 && strstr(err.description, "latin"));
  CHECK(qm_check(q, "cat", &ok, &err) == QM_OK && ok == 1); /* english stays selected */
  CHECK(qm_set_languages(q, "french", &err) == QM_OK);
  CHECK(qm_check(q, "cat", &ok, &err) == QM_OK && ok == 0);
  CHECK(qm_set_languages(q, "ALL", &err) == QM_OK);
  CHECK(qm_set_mode(q, "fast", &err) == 5 && err.number == 5);
  CHECK(qm_error_kind(100) == QM_ERROR_CALLER && qm_error_kind(110) == QM_ERROR_CALLER);
  CHECK(qm_error_kind(101) == QM_ERROR_MISSING && qm_error_kind(103) == QM_ERROR_SYSTEM);
  CHECK(qm_error_kind(12345) == QM_ERROR_SYSTEM);
  CHECK(qm_set_mode(q, NULL, &err) == 5);
  CHECK(qm_set_mode(q, "best", &err) == QM_OK);
  CHECK(qm_set_mode(q, "classic", &err) == QM_OK);

  CHECK(qm_check(q, "querymend", &ok, &err) == QM_OK && ok == 0);
  CHECK(qm_add_custom_words(q, "site", site, 1, 0, &err) == QM_OK);
  CHECK(qm_check(q, "querymend", &ok, &err) == QM_OK && ok == 1);
  CHECK(qm_add_custom_dictionary(q, "no-such-file.txt", &err) == QM_OK); /* ignored, as the class does */

  CHECK(qm_set_banned_words(q, banned, 1, &err) == QM_OK);
  CHECK(qm_safe(q, "teh cat sat", &s, &err) == QM_OK && strcmp(s, "sat") == 0);
  qm_free(s);
  CHECK(qm_set_banned_words(q, NULL, 0, &err) == QM_OK);
  CHECK(qm_safe(q, "teh cat sat", &s, &err) == QM_OK && strcmp(s, "cat sat") == 0);
  qm_free(s);
}

static void test_bad_input(qm_querymend *q, const char *folder) {
  qm_error err;
  /* s, list and none point at garbage on purpose, so the checks prove that a failed call writes
     NULL. */
  char *s = (char *)&err;
  char **list = (char **)&err;
  qm_querymend *none = (qm_querymend *)&err;
  static const char *const holed[] = {"one", NULL};
  char missing[512];
  char long_name[1500];
  size_t i;

  CHECK(qm_correct(NULL, "teh", &s, &err) == 424 && err.number == 424 && s == NULL);
  CHECK(qm_correct(q, NULL, &s, &err) == 5 && s == NULL && strstr(err.description, "NULL"));
  CHECK(qm_correct(q, "teh", NULL, &err) == 5);
  CHECK(qm_alternatives(q, NULL, 3, &list, NULL, &err) == 5 && list == NULL);
  CHECK(qm_check(q, NULL, NULL, &err) == 5);
  CHECK(qm_set_languages(q, NULL, &err) == 5);
  CHECK(qm_add_custom_words(q, "x", NULL, 2, 0, &err) == 5);
  CHECK(qm_add_custom_words(q, "x", holed, 2, 0, &err) == 5);
  CHECK(qm_set_banned_words(q, holed, 2, &err) == 5);
  CHECK(qm_correct(q, NULL, &s, NULL) == 5); /* no error record wanted */
  CHECK(qm_create(folder, NULL, &err) == 5);
  qm_destroy(NULL);
  qm_free(NULL);

  /* A dictionary folder that does not exist is an error, not an empty corrector. */
  sprintf(missing, "%.400sno-such-folder/", folder);
  CHECK(qm_create(missing, &none, &err) != QM_OK && none == NULL);
  CHECK(err.number != QM_OK && strlen(err.description) > 0);

  /* A description longer than the field is cut whole characters first. */
  for (i = 0; i + 2 < sizeof long_name - 1; i += 2) {
    long_name[i] = '\xc3';
    long_name[i + 1] = '\xa9';
  }
  long_name[i] = '\0';
  CHECK(qm_set_languages(q, long_name, &err) == 100);
  CHECK(strlen(err.description) < sizeof err.description && valid_utf8(err.description));
}

int main(int argc, char **argv) {
  qm_querymend *q = NULL;
  qm_error err;
  if (argc != 2) {
    fprintf(stderr, "usage: %s DICTIONARY_FOLDER\n", argv[0]);
    return 2;
  }
  CHECK(strlen(qm_version()) > 0);
  /* The other tests need a working handle, so a create failure ends the run. */
  if (qm_create(argv[1], &q, &err) != QM_OK) {
    fprintf(stderr, "qm_create: error %d (%s): %s\n", err.number, err.source, err.description);
    return 1;
  }
  /* All the tests share one handle. test_settings ends with every language selected, classic mode
     and no extra banned words, and test_bad_input runs under those settings. */
  test_queries(q);
  test_settings(q);
  test_bad_input(q, argv[1]);
  qm_destroy(q);
  printf("%d passed, %d failed\n", checks - failures, failures);
  return failures == 0 ? 0 : 1;
}
