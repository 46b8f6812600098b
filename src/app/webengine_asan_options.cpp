// Linked into the executables that load Qt WebEngine when they are built with AddressSanitizer.
// Chromium inside Qt WebEngine frees one of its own objects with a sized delete of another type (in
// WebContentsAdapter's destructor); ASan stops the program there. That one check is left off in these
// executables; the libraries' own code keeps it in the unit and integration tests, which load no browser.
// Options given in ASAN_OPTIONS still apply on top of these.

extern "C" const char* __asan_default_options();  // NOLINT: the name ASan looks for

extern "C" const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}

// What Chromium and fontconfig keep until the process ends is not a leak of this program's code.
extern "C" const char* __lsan_default_suppressions();  // NOLINT: the name LeakSanitizer looks for

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
