#include "app/Ground.h"
#include "shell/Services.h"
#include <QString>
#include "Local.h"
