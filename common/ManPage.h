#pragma once

#include "common/ProgramUsage.h"

#include <QString>

namespace ret {

// The program's manual page (section 1, in roff), written from the same usage as its --help.
QString manPage(const ProgramUsage& usage);

} // namespace ret
