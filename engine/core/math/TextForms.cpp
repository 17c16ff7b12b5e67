// Text readers of the small value types, over the tokenizer.

#include <cmath>
#include <istream>
#include <limits>
#include <sstream>

#include "engine/core/ParseBuffer.h"
#include "engine/core/math/IntVector2.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"

namespace tesk {
namespace {
int TruncateToInt(double f) {
  if (std::isnan(f)) return 0;
  if (f >= 2147483648.0) return std::numeric_limits<int>::max();
  if (f < -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(f);
}
}  // namespace

void Vector2::SetFromStream(std::istream& in) {
  ParseBuffer buffer(in, "SetFromStream()", ParseBuffer::kThrowSyntaxErrors);
  *this = buffer.ReadVector2();
}

void IntVector2::SetFromString(const std::string& text) {
  std::istringstream in(text);
  SetFromStream(in);
}

void IntVector2::SetFromStream(std::istream& in) {
  // The vector form of the tokenizer, but with the numbers kept as doubles:
  // a float would round integers past 2^24.
  ParseBuffer buffer(in, "SetFromString()", ParseBuffer::kThrowSyntaxErrors);
  const bool parenthesised = buffer.PeekChar() == '(';
  if (parenthesised) buffer.ExpectChar('(');
  const double x = buffer.ReadNumber();
  if (buffer.PeekChar() == ',') buffer.ExpectChar(',');
  const double y = buffer.ReadNumber();
  if (parenthesised) buffer.ExpectChar(')');
  *this = IntVector2(TruncateToInt(x), TruncateToInt(y));
}

void Rgba::SetFromStream(std::istream& in) {
  ParseBuffer buffer(in, "SetFromStream()", ParseBuffer::kThrowSyntaxErrors);
  *this = buffer.ReadRgba();
}

}  // namespace tesk
