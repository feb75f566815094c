// A shared library without the "REFP32" entry.
extern "C" int SomethingElse() { return 1; }
