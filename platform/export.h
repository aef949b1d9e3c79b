/* QM_EXPORT marks what the shared library exports. The library is built with
   hidden visibility, so a declaration without it stays inside the library.
   Plain C comments: the C interface's header includes this file too. */
#ifndef QM_PLATFORM_EXPORT_H
#define QM_PLATFORM_EXPORT_H

#if defined(__GNUC__) || defined(__clang__)
#define QM_EXPORT __attribute__((visibility("default")))
#else
#define QM_EXPORT
#endif

#endif
