#include "EngineCore/HighLevel/Xml/XMLAttr.h"
#include "EngineCore/HighLevel/Xml/DisplayOptions.h"
#include "EngineCore/HighLevel/Xml/XMLTextBuilder.h"

namespace Corvane { namespace EngineCore {

void XMLAttr::WriteXML( XMLTextBuilder &oText, const DisplayOptions &oOptions ) const
{
    if (sName.GetSize() <= 1 && sValue.GetSize() <= 1) return;
    oText.Append(sName);
    if (sValue.GetLength() == 0) { oText.Append("=\"\" ", 4); return; }
    oText.Append('=');
    oText.Append(oOptions.cQuotationMark);
    if (oOptions.bReferenceValue && oOptions.pEntityTable) oOptions.pEntityTable->Encode(sValue.GetBuffer(), sValue.GetLength(), oText);
    else oText.Append(sValue);
    oText.Append(oOptions.cQuotationMark);
    oText.Append(' ');
}

String XMLAttr::GetXML( const DisplayOptions *pOptions ) const
{
    XMLTextBuilder oText;
    WriteXML(oText, pOptions ? *pOptions : *DisplayOptions::GetDefault());
    String s;
    oText.ToString(s);
    return s;
}

}} // namespace Corvane::EngineCore
