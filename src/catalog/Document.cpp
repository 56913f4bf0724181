#include "catalog/Document.h"

std::string CurrentFile = UntitledName;
bool Modified = false;
bool AutoOpening = false;
std::string LastFile;
