// The project's assertion: a condition with a message. A failed ASSERT writes
// a three-line report on the standard error stream and stops the program.
#pragma once

#include <cstdio>
#include <cstdlib>

#ifdef NDEBUG
#error "The program relies on assert stopping it; never build it with NDEBUG."
#endif

// Writes "Assertion failed in File <file>, line <line>", the condition and the
// message, one line each, flushing after every line. Returns true: the caller
// is to stop.
inline bool ReportAssertion(const char* szCondition, const char* szMessage, const char* szFile, unsigned int nLine) {
  std::fprintf(stderr, "Assertion failed in File %s, line %u\n", szFile, nLine);
  std::fflush(stderr);
  std::fprintf(stderr, "%s\n", szCondition);
  std::fflush(stderr);
  std::fprintf(stderr, "%s\n", szMessage);
  std::fflush(stderr);
  return true;
}

// A failed assertion ends the process with a failure status, so that a
// start-up that cannot go on never looks like a clean exit.
#define ASSERT(condition, message)                                                \
  do {                                                                            \
    if (!(condition)) {                                                           \
      if (ReportAssertion(#condition, message, __FILE__, __LINE__)) std::exit(1); \
    }                                                                             \
  } while (0)
