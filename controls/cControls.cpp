// The controls' rows of the element factory.
#include "cControls.h"

#include "cCarousel.h"
#include "cCheckBox.h"
#include "cClickableText.h"
#include "cHotSpot.h"
#include "cModule.h"
#include "cPushButton.h"
#include "cRadioButton.h"
#include "cScrollBar.h"
#include "cScrollView.h"
#include "cTextField.h"

// Ties each name prefix to the wrapper class that the element factory builds and to the kind of
// element it wraps. "tf" and "ct" are listed as text and the rest as clips; the kind matters
// because the cTextField constructor throws on an element that is not text.
void cControls::fRegister() {
  cModule::registerPrefix<cPushButton>("pb", ElementKind::Clip);
  cModule::registerPrefix<cHotSpot>("hs", ElementKind::Clip);
  cModule::registerPrefix<cCheckBox>("cb", ElementKind::Clip);
  cModule::registerPrefix<cRadioButton>("rb", ElementKind::Clip);
  cModule::registerPrefix<cScrollBar>("sb", ElementKind::Clip);
  cModule::registerPrefix<cTextField>("tf", ElementKind::Text);
  cModule::registerPrefix<cClickableText>("ct", ElementKind::Text);
  cModule::registerPrefix<cScrollView>("sv", ElementKind::Clip);
  cModule::registerPrefix<cCarousel>("cr", ElementKind::Clip);
}
