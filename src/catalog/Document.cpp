/*
 * Holds the open document's shared state and passes each setting of the flag on to the recovery
 * object, if any.
 */
#include "catalog/Document.h"

#include "catalog/Recovery.h"

std::string CurrentFile = UntitledName;
bool Modified = false;
bool AutoOpening = false;
std::string LastFile;

void SetModified(bool modified)
{
    Modified = modified;
    if (DocumentRecovery* recovery = DocumentRecovery::instance()) {
        if (modified)
            recovery->catalogChanged();
        else
            recovery->discard();
    }
}
