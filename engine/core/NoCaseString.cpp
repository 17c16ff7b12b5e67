/*
 * Prints a NoCaseString as written, with its case unchanged.
 */
#include "engine/core/NoCaseString.h"

#include <ostream>

namespace tesk {

std::ostream& operator<<(std::ostream& out, const NoCaseString& text) { return out << text.str(); }

}  // namespace tesk
