// A stand-in for the outside property library, built by the tests: it honours
// the positions of the "REFP32" entry and records what it was given, so that
// the link's mapping can be checked without the real library.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {
int callCount = 0;
std::string lastText;
int32_t lastNin = 0;
std::vector<double> lastInputs;
int molarMassCalls = 0;
}  // namespace

extern "C" {

// Set-up (error cell -1, NIN 3, inputs n, 3, 1): a fluid file named FAIL.FLD
// fails with error 7, LONGMSG.FLD with a 600-character text. Code 19.01 answers molar mass 20, then 40, in B[n].
// Every other call answers B[i] = 1000 + i, except B[10] = 0.25 for 16.01.
void REFP32(char* text, int32_t textLength, int32_t* errorCell, int32_t* nin, double* inputs,
            int32_t* nout, double* outputs) {
  ++callCount;
  lastText.assign(text, static_cast<size_t>(textLength));
  lastNin = *nin;
  lastInputs.assign(inputs, inputs + *nin);
  if (*errorCell == -1 && *nin == 3) {
    if (lastText.find("FAIL.FLD") != std::string::npos) {
      *errorCell = 7;
      std::strcpy(text, "fake failure while reading FAIL.FLD");
      return;
    }
    if (lastText.find("LONGMSG.FLD") != std::string::npos) {  // more than the caller's 256 bytes
      *errorCell = 8;
      std::memset(text, 'L', 600);
      text[600] = '\0';
      return;
    }
    *errorCell = 0;
    *nout = 0;
    return;
  }
  *errorCell = 0;
  if (inputs[0] == 19.01) {
    const int n = *nin - 1;
    outputs[n] = molarMassCalls++ % 2 == 0 ? 20.0 : 40.0;
    *nout = n + 1;
    return;
  }
  for (int i = 0; i < 200; ++i) outputs[i] = 1000 + i;
  if (inputs[0] == 16.01) outputs[10] = 0.25;
  *nout = 200;
}

int FakeCallCount() { return callCount; }
const char* FakeLastText() { return lastText.c_str(); }
int FakeLastNin() { return lastNin; }
double FakeLastInput(int i) { return i < static_cast<int>(lastInputs.size()) ? lastInputs[i] : -1e300; }
void FakeReset() {
  callCount = 0;
  lastText.clear();
  lastNin = 0;
  lastInputs.clear();
  molarMassCalls = 0;
}
}
