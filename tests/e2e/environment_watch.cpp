// Preloaded into the game by environment.sh: every change to the process
// environment is told on standard error with the number of threads alive at
// that moment and the object that asked for it, since a change beside a
// second thread races with its reads. A call that leaves the environment as
// it was (unsetting a name it lacks) is no change.

#include <dirent.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

int threads_alive() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* task = readdir(tasks))
            if (task->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

void tell(const char* call, const char* what, const void* caller) {
    Dl_info from{};
    dladdr(caller, &from);
    std::fprintf(stderr, "environment: %s %s, threads %d, from %s\n", call, what != nullptr ? what : "(null)",
                 threads_alive(), from.dli_fname != nullptr ? from.dli_fname : "?");
    std::fflush(stderr);
}

template <class Call>
Call next(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int setenv(const char* name, const char* value, int overwrite) {
    if (overwrite != 0 || std::getenv(name) == nullptr) tell("setenv", name, __builtin_return_address(0));
    return next<int (*)(const char*, const char*, int)>("setenv")(name, value, overwrite);
}

int unsetenv(const char* name) {
    if (std::getenv(name) != nullptr) tell("unsetenv", name, __builtin_return_address(0));
    return next<int (*)(const char*)>("unsetenv")(name);
}

int putenv(char* assignment) {
    tell("putenv", assignment, __builtin_return_address(0));
    return next<int (*)(char*)>("putenv")(assignment);
}

int clearenv() {
    tell("clearenv", "", __builtin_return_address(0));
    return next<int (*)()>("clearenv")();
}

}
