/*
 * Ties the graphic line's content name to its component type and checks the one field it reads
 * before storing it.
 */
#include "game/runner/GraphicLineComponent.h"

#include "game/runner/GraphicLineController.h"

namespace game {

void RegisterGraphicLineComponent(gd::ComponentRegistry& registry) {
  registry.Register<GraphicLineController>("GraphicLineController",
                                           [](GraphicLineController& line, gd::FieldReader& fields) {
                                             // Read into a local first, so a rejected value never
                                             // reaches the component: an authored 0 or -2 reports
                                             // an error and the line keeps its default of 1
                                             // second.
                                             float duration = line.duration;
                                             if (fields.Read("duration", duration)) {
                                               if (duration > 0)
                                                 line.duration = duration;
                                               else
                                                 fields.Error("duration", "must be above 0 seconds");
                                             }
                                           });
}

}  // namespace game
