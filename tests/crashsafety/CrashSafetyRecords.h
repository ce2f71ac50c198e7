#pragma once
// The two generations of member data the writer alternates between; the test accepts a file
// only when it reads back whole as one of them.

#include "STMemberInfo.h"

STMemberInfo GenerationMember(int generation);
NonTokenCache GenerationOffers(int generation);
