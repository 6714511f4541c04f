// The module library is made of its areas' static libraries, linked whole; this unit only gives the
// shared-library target a source of its own.
