/*
 * Answers kUnknown for whatever name it is given, without looking anything up.
 */
#include "front/account_lookup.h"

namespace tovrin {

AccountLookup LookUpAccount(const std::string&) { return AccountLookup::kUnknown; }

}  // namespace tovrin
