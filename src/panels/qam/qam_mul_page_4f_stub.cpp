#include "panels/qam/qam_mul_page.h"

namespace orvik {

// The 0x4F card page's multiplex page until the page of its own is in: the 0x4D page.
TQamMuxPage *MakeQamMulPage4F(QWidget *parent)
{
    return MakeQamMulPage4D(parent);
}

} // namespace orvik
