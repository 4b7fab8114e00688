// Stand-in for an outside library that loads but offers none of the entries the console asks for.

extern "C" __attribute__((visibility("default"))) int OutsideStubVersion()
{
    return 1;
}
