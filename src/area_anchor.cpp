// Keeps every area's library non-empty while the areas land one by one.
#define KOVRA_CAT2(a, b) a##b
#define KOVRA_CAT(a, b) KOVRA_CAT2(a, b)
namespace kovra { int KOVRA_CAT(areaAnchor_, KOVRA_AREA)() { return 0; } }
