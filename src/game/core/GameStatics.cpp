// Placeholder translation unit until the game's first sources land.
namespace game {}
