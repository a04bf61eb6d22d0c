// The smallest VST3 host, for the package tests: it loads a plug-in module,
// asks its factory for the vendor and the classes, then holds the module
// loaded until its standard input closes, and asks the factory again, so
// that the module's code is shown to run after its files were replaced or
// removed on disk (Linux) or to keep an uninstaller from removing it
// (Windows).
//   rigmont_module_holder MODULE
// Prints "loaded: VENDOR, N classes" once loaded, "still running: ..." at
// the end; exits 1 when the module cannot be loaded or answers differently.
#include <pluginterfaces/base/ipluginbase.h>

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace
{
using GetFactory = Steinberg::IPluginFactory*(PLUGIN_API*) ();

// The module's entry and exit calls, which every VST3 host makes around
// using the factory.
struct Module
{
#ifdef _WIN32
    HMODULE handle = nullptr;

    explicit Module (const char* path) { handle = LoadLibraryA (path); }
    void* symbol (const char* name) const { return (void*) GetProcAddress (handle, name); }
    bool enter() const
    {
        auto init = (bool (*)()) symbol ("InitDll");
        return init == nullptr || init();
    }
    void leave() const
    {
        if (auto exit = (bool (*)()) symbol ("ExitDll"))
            exit();
        FreeLibrary (handle);
    }
#else
    void* handle = nullptr;

    explicit Module (const char* path) { handle = dlopen (path, RTLD_NOW | RTLD_LOCAL); }
    void* symbol (const char* name) const { return dlsym (handle, name); }
    bool enter() const
    {
        auto entry = (bool (*) (void*)) symbol ("ModuleEntry");
        return entry == nullptr || entry (handle);
    }
    void leave() const
    {
        if (auto exit = (bool (*)()) symbol ("ModuleExit"))
            exit();
        dlclose (handle);
    }
#endif
};

// What the factory says about itself, as one line.
std::string describe (Steinberg::IPluginFactory& factory)
{
    Steinberg::PFactoryInfo info {};
    factory.getFactoryInfo (&info);
    std::string text = std::string (info.vendor) + ", " + std::to_string (factory.countClasses()) + " classes";
    Steinberg::PClassInfo first {};
    if (factory.countClasses() > 0 && factory.getClassInfo (0, &first) == Steinberg::kResultOk)
        text += " (" + std::string (first.name) + ")";
    return text;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: rigmont_module_holder MODULE\n");
        return 2;
    }
    Module module (argv[1]);
    if (module.handle == nullptr || ! module.enter())
    {
        std::fprintf (stderr, "rigmont_module_holder: cannot load %s\n", argv[1]);
        return 1;
    }
    auto getFactory = (GetFactory) module.symbol ("GetPluginFactory");
    auto* factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
    {
        std::fprintf (stderr, "rigmont_module_holder: %s has no plug-in factory\n", argv[1]);
        return 1;
    }
    const auto before = describe (*factory);
    std::printf ("loaded: %s\n", before.c_str());
    std::fflush (stdout);

    while (std::getchar() != EOF)
    {}

    const auto after = describe (*factory);
    std::printf ("still running: %s\n", after.c_str());
    factory->release();
    module.leave();
    return after == before ? 0 : 1;
}
