#pragma once
// The signed-in member the benchmarks save, load and start up with.

#include "STMemberInfo.h"

// A member with that many benefits, each with one quantity item that has one price option.
STMemberInfo MemberWithBenefits(int count);
