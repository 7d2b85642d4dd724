// libFuzzer harness on the model-file reader: any bytes as the text of a model file.
//
// The oracle (FileOracle.h): a text that does not load raises ModelFileError, and nothing else,
// naming the file and the place; a text that loads makes a consistent document whose model file
// loads and writes to the same bytes (nothing lost on the way); nothing the load made is left.
// QOR_FUZZ_KEEP_GOING=1 prints each kind of finding once and goes on.
#include <cstdint>
#include <string>

#include "FileOracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  qor::fuzz::FileOracle("model-file fuzzer", "load", size).Run("fuzzed.json", [&] {
    return qor::embedded::ReadModelText(text, "fuzzed.json");
  });
  return 0;
}
