// The unit of a library precompiled header's own target (zv_use_library_pch): it holds nothing.
