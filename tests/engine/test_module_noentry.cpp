// A library that loads but exports no module entry.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT int halvo_test_not_an_entry() { return 1; }
