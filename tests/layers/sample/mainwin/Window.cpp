#include "report/Report.h"
#include "settings/Options.h"
#include "shell/Services.h"
