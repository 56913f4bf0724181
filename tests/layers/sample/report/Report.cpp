#include "shell/Services.h"
#include "settings/Options.h"
#include "catalog/Tree.h"
