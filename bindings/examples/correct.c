/* Corrects one query with the installed dictionaries (C89). */
#include <stdio.h>

#include <querymend/querymend_c.h>

/* Runs qm_correct only when qm_create succeeded, so status and err describe the first step that
   failed. */
int main(void) {
  qm_querymend *q = NULL;
  qm_error err;
  char *fixed = NULL;
  int status = qm_create(NULL, &q, &err);
  if (status == QM_OK) status = qm_correct(q, "teh qiuck borwn fox", &fixed, &err);
  if (status != QM_OK) {
    fprintf(stderr, "error %d (%s): %s\n", err.number, err.source, err.description);
  } else {
    puts(fixed);
  }
  qm_free(fixed);
  qm_destroy(q);
  /* The exit code is 0 on success and 1 on any failure. */
  return status == QM_OK ? 0 : 1;
}
