// A library in the table editor's place that lacks its entry.
extern "C" __attribute__((visibility("default"))) void ShowSomethingElse(unsigned, int)
{
}
