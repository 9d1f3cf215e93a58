// Owned globals. A global declared with IVALE_OWNED(OWNER) is written only by
// the files that scripts/owners lists for OWNER (the owner's functions); the
// rest of the program reads it and calls those functions to change it. An
// owned matrix is declared IVALE_OWNED_MATRIX(OWNER, T) (the type T**): its
// row pointers are owned with its elements.
//
// A normal build sees the declaration as it stands. The ownership check
// (scripts/owners --check with a build folder) compiles every translation
// unit with IVALE_OWNERSHIP_CHECK, and IVALE_READONLY_OWNER defined as const
// for every owner but the unit's own (a matrix const at every level): a write
// there, through any pointer or reference, or a cast dropping it fails.
#pragma once
#ifdef IVALE_OWNERSHIP_CHECK
#define IVALE_OWNED(owner) IVALE_READONLY_##owner
#define IVALE_OWNED_MATRIX(owner, T) IVALE_READONLY_##owner T* IVALE_READONLY_##owner* IVALE_READONLY_##owner
#else
#define IVALE_OWNED(owner)
#define IVALE_OWNED_MATRIX(owner, T) T**
#endif
