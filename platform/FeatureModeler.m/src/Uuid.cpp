#include "ZYMModelInterfaces.h"

// flags 0 (and every other value, which the modeler does not distinguish): lower-case hexadecimal
// in 8-4-4-4-12 groups.
void ZYMUuid::UUID_to_chaine(char* buffer, unsigned int flags) const {
  (void)flags;
  if (!buffer) return;
  static constexpr char kDigits[] = "0123456789abcdef";
  char* next = buffer;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *next++ = '-';
    *next++ = kDigits[bytes[i] >> 4];
    *next++ = kDigits[bytes[i] & 0x0F];
  }
  *next = '\0';
}
