// Keeps kovraext_core non-empty while areas land one by one.
namespace kovra { int coreAnchor() { return 0; } }
