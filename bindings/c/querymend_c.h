/* The query corrector as a C interface, for C89 and later and for any
   language's foreign-function interface.

     qm_querymend *q;
     qm_error err;
     char *fixed;
     if (qm_create(NULL, &q, &err) == QM_OK) {
       if (qm_correct(q, "teh cat", &fixed, &err) == QM_OK) {
         puts(fixed);                              (prints "the cat")
         qm_free(fixed);
       }
       qm_destroy(q);
     }

   Calls: every function but qm_destroy, qm_free and qm_version returns
   QM_OK (0) on success and otherwise the error's number (never 0), and then
   fills *error when error is not NULL. On failure the out parameters are left
   NULL (or 0). No C++ exception ever leaves the library.

   Errors: the component's own numbers are 100 (a language without a
   dictionary file), 101 (a custom dictionary file that does not exist), 102
   (an array expected: a banned-word list that is not a list) and 103 (a
   damaged dictionary); 110 to 113 a query over one of the limits; the file
   system and argument checks give others: 5 for an invalid argument (a NULL
   pointer where text or a list is needed), 7 out of memory, 53 file not
   found, 76 path not found, 424 for a NULL handle. qm_error_kind tells whose
   fault a number is.

   Text: every string is UTF-8 and NUL-terminated; an invalid byte sequence
   reads as U+FFFD (never an error). Strings returned are valid UTF-8.

   Memory: a string (char *) or a list (char **, NULL-terminated, its strings
   inside the same allocation) that the library returns belongs to the caller,
   who frees it with qm_free and nothing else.

   Threads: a handle is used by one thread at a time; distinct handles may be
   used from any number of threads at once (they share the loaded
   dictionaries). */
#ifndef QUERYMEND_C_H
#define QUERYMEND_C_H

#include <stddef.h>

#if defined(__GNUC__) || defined(__clang__)
#define QM_C_API __attribute__((visibility("default")))
#else
#define QM_C_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define QM_OK 0

typedef struct qm_querymend qm_querymend;

/* A failure: its number, the source that raised it and its description, both
   NUL-terminated UTF-8 (cut at a character boundary when longer than the
   field). */
typedef struct qm_error {
  int number;
  char source[128];
  char description[1024];
} qm_error;

/* Whose fault an error number is: QM_ERROR_CALLER (the call itself: an
   argument, a query over a limit, an unknown language), QM_ERROR_MISSING (a
   file or folder the call needs is not there) or QM_ERROR_SYSTEM (damaged
   data, memory, a fault of the library; also any number the library never
   raises). */
#define QM_ERROR_CALLER 1
#define QM_ERROR_MISSING 2
#define QM_ERROR_SYSTEM 3
QM_C_API int qm_error_kind(int number);

/* The library's version, as "MAJOR.MINOR.PATCH". Never freed. */
QM_C_API const char *qm_version(void);

/* Creates a corrector over a dictionary folder; NULL for the default one
   ($QUERYMEND_DICTIONARIES, else Dictionaries/ beside the library, else the
   installed data folder). Loads "banned.txt" and selects every installed
   language. */
QM_C_API int qm_create(const char *dictionary_folder, qm_querymend **out, qm_error *error);
/* Releases a handle; NULL is allowed. */
QM_C_API void qm_destroy(qm_querymend *q);
/* Frees a string or a list the library returned; NULL is allowed. */
QM_C_API void qm_free(void *p);

/* The corrected query, or "" when nothing needs correcting. */
QM_C_API int qm_correct(qm_querymend *q, const char *query, char **out, qm_error *error);
/* Up to max alternative queries (1 to 1025; 3 is the usual choice), best
   first; an empty list when the query needs no correction. *count, when count
   is not NULL, receives the number of entries. */
QM_C_API int qm_alternatives(qm_querymend *q, const char *query, int max, char ***out, size_t *count,
                             qm_error *error);
/* The words of the query that pass the check, joined by single blanks. */
QM_C_API int qm_safe(qm_querymend *q, const char *query, char **out, qm_error *error);
/* *correct becomes 1 when the word passes the check, else 0. */
QM_C_API int qm_check(qm_querymend *q, const char *word, int *correct, qm_error *error);
/* The ranked suggestions for one word, best first. */
QM_C_API int qm_suggest(qm_querymend *q, const char *word, char ***out, size_t *count, qm_error *error);

/* The installed language names. */
QM_C_API int qm_languages(qm_querymend *q, char ***out, size_t *count, qm_error *error);
/* "ALL", "NONE" or names separated by ","; stops at the first name without a
   dictionary (error 100), keeping those before it selected. */
QM_C_API int qm_set_languages(qm_querymend *q, const char *languages, qm_error *error);
/* "classic" (the default) or "best"; any other is error 5. */
QM_C_API int qm_set_mode(qm_querymend *q, const char *mode, qm_error *error);
/* Adds a word-list file of the dictionary folder, or at an absolute path. A
   missing or unreadable file is ignored. */
QM_C_API int qm_add_custom_dictionary(qm_querymend *q, const char *file, qm_error *error);
/* Adds count words under an identifier; an identifier already built keeps its
   words unless overwrite is non-zero. words may be NULL when count is 0. */
QM_C_API int qm_add_custom_words(qm_querymend *q, const char *id, const char *const *words, size_t count,
                                 int overwrite, qm_error *error);
/* Banned words in addition to "banned.txt", replacing those of an earlier
   call. words may be NULL when count is 0. */
QM_C_API int qm_set_banned_words(qm_querymend *q, const char *const *words, size_t count, qm_error *error);

#ifdef __cplusplus
}
#endif

#endif
