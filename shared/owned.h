// Owned globals. A global declared with IVALE_OWNED(OWNER) is written only by
// the files that scripts/owners lists for OWNER (the owner's functions); the
// rest of the program reads it and calls those functions to change it, so
// every panel that shows it can be redrawn from one place after each write.
//
// A normal build sees the declaration as it stands. The ownership check
// (scripts/owners --check with a build folder) compiles every translation
// unit with IVALE_OWNERSHIP_CHECK, and IVALE_READONLY_OWNER defined as const
// for every owner but the unit's own: an assignment there, a pointer or
// reference that could write, or a cast that drops the const does not
// compile.
#pragma once

#ifdef IVALE_OWNERSHIP_CHECK
#define IVALE_OWNED(owner) IVALE_READONLY_##owner
#else
#define IVALE_OWNED(owner)
#endif
