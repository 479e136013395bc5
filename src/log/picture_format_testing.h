// The picture cases shared by the portable formatter's test and the Windows
// test that runs them through the platform's formatter as well.
#pragma once

#include <string>
#include <vector>

#include "base/text.h"
#include "base/time.h"
#include "log/picture_format.h"

namespace tovrin::testing {

struct PictureCase {
  PictureKind kind;
  Text picture;
  SystemTime time;
  Text expected;  // as the platform's documentation describes the picture
  // Wine's formatter departs from the documentation here (a lone y gives two
  // digits; g and gg give "AD" once per letter).
  bool wine_differs = false;
};

/// Returns the cases: midnight, noon, a morning and an evening hour, single-
/// and two-digit days and months, years ending in 0 to 9, quotes and letters
/// of the other kind.
std::vector<PictureCase> PictureCases();

/// Returns a printable name of a case, for failure messages.
std::string Describe(const PictureCase& c);

}  // namespace tovrin::testing
