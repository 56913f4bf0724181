#pragma once
// Texts of the Qt-free code that the user reads (error messages, undo steps)
// are marked here for the translation tools, under the scope "Catalog"; the
// window layer translates them where it shows them (CoreText).
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif
#ifndef QT_TRANSLATE_N_NOOP
#define QT_TRANSLATE_N_NOOP(scope, x) x
#endif
