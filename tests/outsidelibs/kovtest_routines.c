/* Routines of the test libraries of the outside-call tests, written as a
   user of the calling protocol would write them (plain C). Each library is
   built from this file with one KOV_BUILD_... definition. */
#include <math.h>
#include <stdint.h>
#include <string.h>

typedef struct Node {
  double Value;
  struct Node* Next;
} Node;

/* How often a routine of this library really ran (the memo skips calls). */
int KovTestCalls = 0;

#if defined(KOV_BUILD_FUNCTION)
/* Y = KOVTESTF(a, b) = a*a + 2*b; the text 'fail' gives an error text,
   any other text is handed back unchanged (no error). */
double KOVTESTF(char* s, int32_t mode, Node* in) {
  if (mode == -1) {
    strcpy(s, "Y = KOVTESTF(a, b)");
    return 0;
  }
  ++KovTestCalls;
  if (strcmp(s, "fail") == 0) {
    strcpy(s, "KOVTESTF was asked to fail");
    return 0;
  }
  double a = in ? in->Value : 0;
  double b = in && in->Next ? in->Next->Value : 0;
  return a * a + 2 * b;
}
#endif

#if defined(KOV_BUILD_CHAIN)
/* CALL KOVTESTP(a, b : sum, product) */
void KOVTESTP(char* s, int32_t mode, Node* in, Node* out) {
  if (mode == -1) {
    strcpy(s, "CALL KOVTESTP(a, b : sum, product)");
    return;
  }
  ++KovTestCalls;
  if (strcmp(s, "fail") == 0) {
    strcpy(s, "KOVTESTP was asked to fail");
    return;
  }
  double a = in->Value, b = in->Next->Value;
  out->Value = a + b;
  if (out->Next) out->Next->Value = a * b;
}
#endif

#if defined(KOV_BUILD_ARRAY)
/* CALL KOVTESTA(x1, ..., xn : total, n); a negative first input sets the
   error code 3 without a text; a first input of 7777 gives an infinite total. */
void KOVTESTA(char* s, int32_t sLen, int32_t* mode, int32_t* n, double* x, int32_t* m, double* y) {
  (void)sLen;
  if (*mode == -1) {
    strcpy(s, "CALL KOVTESTA(x1, ..., xn : total, n)");
    return;
  }
  ++KovTestCalls;
  if (*n > 0 && x[0] < 0) {
    *mode = 3;
    return;
  }
  double total = 0;
  for (int i = 0; i < *n; ++i) total += x[i];
  y[0] = *n > 0 && x[0] == 7777 ? HUGE_VAL : total;
  if (*m > 1) y[1] = *n;
}
#endif

#if defined(KOV_BUILD_MULTI)
/* A library of several routines; the procedure list names one routine that
   is not exported. */
void DLFNames(char* b) { strcpy(b, "KOVTRIPLE,,KOVFAULT"); }
void DLPNames(char* b) { strcpy(b, "KOVSWAP,KOVABSENT"); }
void FDLNames(char* b) { strcpy(b, "KOVAFAULT"); }
double KOVTRIPLE(char* s, int32_t mode, Node* in) {
  (void)s;
  (void)mode;
  return 3 * in->Value;
}
/* Reads through a null pointer: the program must survive it. */
double KOVFAULT(char* s, int32_t mode, Node* in) {
  (void)s;
  (void)mode;
  (void)in;
  volatile double* p = 0;
  return *p;
}
/* An array-form routine that writes through a null pointer. */
void KOVAFAULT(char* s, int32_t sLen, int32_t* mode, int32_t* n, double* x, int32_t* m, double* y) {
  (void)s;
  (void)sLen;
  (void)mode;
  (void)n;
  (void)x;
  (void)m;
  (void)y;
  volatile double* p = 0;
  *p = 1;
}
void KOVSWAP(char* s, int32_t mode, Node* in, Node* out) {
  (void)s;
  (void)mode;
  out->Value = in->Next->Value;
  out->Next->Value = in->Value;
}
#endif

#if defined(KOV_BUILD_NOENTRY)
/* A function library that exports its routine under another name. */
double SOMETHINGELSE(char* s, int32_t mode, Node* in) {
  (void)s;
  (void)mode;
  (void)in;
  return 1;
}
#endif
