// The main of a module's resource generator (see cmake/KvResources.cmake).
#include "platform/kernel/resbuild.h"

int main(int argc, char** argv) { return kv::res::GeneratorMain(argc, argv); }
