// The process-wide effect context: see effect_context.h.
#include "overlay/effect_context.h"

namespace orv {

EffectContext& effectContext() {
    static EffectContext context;
    return context;
}

}  // namespace orv
