/*
 * Out-of-line default constructor and destructor of ModelData.
 */
#include "neural/ModelData.h"

namespace neural
{

ModelData::ModelData() = default;
ModelData::~ModelData() = default;

} // namespace neural
