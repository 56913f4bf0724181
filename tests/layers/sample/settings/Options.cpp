#include "shell/Services.h"
#include "report/Report.h"
