/* Preloaded into the sanitizer test run: every shared library stays loaded until the process
 * ends, so that LeakSanitizer can still name the library (a driver, a Qt plug-in) that leaked
 * memory, and its suppressions can match it. */
int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
