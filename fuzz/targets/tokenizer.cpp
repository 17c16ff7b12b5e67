// Fuzz target: the tokenizer (ParseBuffer), the reader under every text the
// engine reads. The input is the text; the byte at the read position picks
// the next reader, so the fuzzer steers which readers meet which bytes.
// Both error modes run (thrown syntax errors, and errors reported with the
// line and its text), as do comment removal, span replacement and a buffer
// over a caller's stream.

#include <cstdint>
#include <sstream>
#include <string>

#include "engine/core/ParseBuffer.h"
#include "fuzz/support/FuzzSupport.h"

using tesk::ParseBuffer;
using tesk::fuzz::Absorb;
using tesk::fuzz::Fail;

namespace {

void CheckPosition(const ParseBuffer& buffer) {
  if (buffer.GetPosition() < 0 ||
      static_cast<std::size_t>(buffer.GetPosition()) > buffer.GetText().size()) {
    Fail("read position %d outside a text of %zu bytes", buffer.GetPosition(),
         buffer.GetText().size());
  }
}

// One reader, chosen by `choice`.
void ReadOne(ParseBuffer& buffer, unsigned choice) {
  switch (choice % 24) {
    case 0: buffer.ReadToken(); break;
    case 1: buffer.ReadIdentifier(); break;
    case 2: buffer.ReadLine(); break;
    case 3: buffer.ReadInt(); break;
    case 4: buffer.ReadNumber(); break;
    case 5: buffer.ReadBool(); break;
    case 6: buffer.ReadQuotedString(false); break;
    case 7: buffer.ReadQuotedString(true); break;
    case 8: buffer.ReadWideQuotedString(false); break;
    case 9: buffer.ReadWideQuotedString(true); break;
    case 10: buffer.ReadString(); break;
    case 11: buffer.ReadUtf8Char(); break;
    case 12: buffer.ReadVector2(); break;
    case 13: buffer.ReadVector3(); break;
    case 14: buffer.ReadVector4(); break;
    case 15: buffer.ReadFloatInterval(); break;
    case 16: buffer.ReadRgba(); break;
    case 17: buffer.SkipBlock(); break;
    case 18: buffer.ExpectChar('{'); break;
    case 19: buffer.ExpectWord("Include"); break;
    case 20: buffer.ReadUntilAny("\";{}", choice & 32); break;
    case 21: buffer.CountUntilAny("\n;"); buffer.GetLineNumber(); break;
    case 22: buffer.FindText("//"); break;
    default: buffer.IsAtEnd(choice & 32); buffer.PeekChar(); break;
  }
}

void ReadAll(ParseBuffer& buffer) {
  // Every reader consumes at least its byte or moves on by one, so this
  // ends; the cap only keeps one run short.
  for (int steps = 0; steps < 4096 && !buffer.IsAtEnd(true); ++steps) {
    const int before = buffer.GetPosition();
    const auto choice = static_cast<unsigned char>(buffer.GetText()[static_cast<std::size_t>(before)]);
    Absorb([&] { ReadOne(buffer, choice + static_cast<unsigned>(steps)); });
    CheckPosition(buffer);
    if (buffer.GetPosition() <= before) buffer.SetPosition(before + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  tesk::fuzz::FuzzEnvironment::Get();
  const std::string text(tesk::fuzz::AsText(data, size));

  for (int mode : {ParseBuffer::kThrowSyntaxErrors, ParseBuffer::kReportSyntaxErrors}) {
    ParseBuffer buffer(text, "fuzz.txt", mode);
    ReadAll(buffer);
  }

  {
    ParseBuffer stripped(text, "stripped.txt", ParseBuffer::kThrowSyntaxErrors);
    stripped.StripComments();
    if (stripped.GetText().size() > text.size()) Fail("comment removal made the text longer");
    ParseBuffer other(text.substr(0, text.size() / 2), "other.txt");
    stripped.ReplaceSpan(other, static_cast<int>(size % 7) - 1, static_cast<int>(size % 13) - 2);
    ReadAll(stripped);
  }

  {
    // A buffer over a caller's stream leaves the stream after what it read.
    std::istringstream stream(text);
    {
      ParseBuffer over(stream, "SetFromStream()", ParseBuffer::kThrowSyntaxErrors);
      Absorb([&] { over.ReadVector2(); });
      Absorb([&] { over.ReadRgba(); });
    }
    std::string rest;
    std::getline(stream, rest, '\0');
  }
  return 0;
}
