#include "properties/Janaf.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/TextUtil.h"

namespace kov {

namespace {

// A value node as outside routines see it.
struct TValueNode {
  double Value;
  TValueNode* Next;
};

constexpr int RecordSize = 149;
constexpr int NameSize = 21;
constexpr const char* DataFileName = "JANAF.DLP";
constexpr const char* Unreadable = "JANAF.DLP was not found or unreadable. ";

int32_t CountNodes(const TValueNode* chain) {
  int32_t n = 0;
  // A chain longer than any call can pass is taken as damaged: counting stops.
  for (; chain && n < 100000; chain = chain->Next) ++n;
  return n;
}

void SetMessage(char* msg, const std::string& text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(JanafMessageSize - 1));
  std::memcpy(msg, text.data(), n);
  msg[n] = '\0';
}

double ReadDouble(const unsigned char* p) {
  // The file is little-endian, like every machine this program runs on.
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::string TemperatureText(double t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%4.0f", t);
  return buf;
}

}  // namespace

std::string JanafLookup(const std::string& Substance, double& Cp, double& H, double& S, double T,
                        const std::string& Folder) {
  std::string path = DataFileName;
  if (!Folder.empty()) path = Folder + (Folder.back() == '/' ? "" : "/") + DataFileName;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Unreadable;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 4) return Unreadable;
  unsigned char trailer[4];
  in.seekg(size - 4);
  if (!in.read(reinterpret_cast<char*>(trailer), 4)) return Unreadable;
  int32_t offset;
  std::memcpy(&offset, trailer, 4);
  // The records lie between the offset and the trailer; an offset outside the
  // file is a damaged file, not an empty one.
  const std::streamoff end = size - 4;
  if (offset < 0 || offset > end) return Unreadable;
  in.seekg(offset);
  if (!in) return Unreadable;

  const std::string name = UpperAscii(Substance);
  unsigned char rec[RecordSize];
  for (std::streamoff pos = offset; pos < end; pos += RecordSize) {
    // A record cut short by the trailer is a damaged file.
    if (end - pos < RecordSize || !in.read(reinterpret_cast<char*>(rec), RecordSize))
      return "JANAF.DLP is damaged: a record could not be read. ";
    const int len = std::min<int>(rec[0], NameSize - 1);
    const std::string recName(reinterpret_cast<const char*>(rec + 1), len);
    if (recName != name) continue;
    const double tMin = ReadDouble(rec + 21);
    const double tMax = ReadDouble(rec + 29);
    // A temperature that is no number is outside every range.
    if (!(T >= tMin && T <= tMax))
      return "The data for " + recName + " are valid for temperatures between " + TemperatureText(tMin) +
             " and " + TemperatureText(tMax) + " K";
    const unsigned char* a = rec + (T >= 1000.0 ? 37 : 93);
    double c[7];
    for (int k = 0; k < 7; ++k) c[k] = ReadDouble(a + 8 * k);
    const double R = JanafGasConstant;
    Cp = R * (c[0] + T * (c[1] + T * (c[2] + T * (c[3] + T * c[4]))));
    H = R * (T * (c[0] + T * (c[1] / 2 + T * (c[2] / 3 + T * (c[3] / 4 + T * c[4] / 5)))) + c[5]);
    S = R * (c[0] * std::log(T) + T * (c[1] + T * (c[2] / 2 + T * (c[3] / 3 + T * c[4] / 4))) + c[6]);
    return std::string();
  }
  return name + " was not found in the database.";
}

void Janaf(char* Msg, int32_t Mode, void* Inputs, void* Outputs) {
  if (!Msg) return;
  if (Mode == -1) {
    SetMessage(Msg, "CALL JANAF('Substance',T:CP,H,S)");
    return;
  }
  auto* inputs = static_cast<TValueNode*>(Inputs);
  auto* outputs = static_cast<TValueNode*>(Outputs);
  if (CountNodes(inputs) != 1) {
    SetMessage(Msg, "Wrong number of inputs for JANAF.");
    return;
  }
  if (CountNodes(outputs) != 3) {
    SetMessage(Msg, "Wrong number of outputs for JANAF.");
    return;
  }
  // The buffer may come back from an outside caller without its terminator.
  const std::string substance(Msg, strnlen(Msg, JanafMessageSize - 1));
  Msg[0] = '\0';
  double cp = -999, h = -999, s = -999;
  const std::string result = JanafLookup(substance, cp, h, s, inputs->Value);
  SetMessage(Msg, result);
  outputs->Value = cp;
  outputs->Next->Value = h;
  outputs->Next->Next->Value = s;
}

}  // namespace kov
