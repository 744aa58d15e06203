// The real clients behind the workers.
#include "pdf/localoffice.h"
#include "pdf/services/folvex.h"
#include "pdf/services/ilove.h"
#include "pdf/services/mergeapi.h"
#include "pdf/services/pdf24.h"
#include "pdf/services/png2pdf.h"
#include "pdf/workers.h"

// Fills each slot of PDFServices with the real client call. pageMerge and fallbackMerge keep only
// the Data and Suggested of a merge, as a NamedPDF, and pass an error on unchanged. iloveTool
// sends its single tool name as a one-element list. The PNG2PDF slots hold the functions
// themselves.
PDFServices realPDFServices() {
  PDFServices s;
  s.officeToPDF = [](const std::string& path, int k, int n) { return pdf24ConvertOne(path, k, n); };
  s.joinPDFs = [](const std::vector<std::string>& pdfs) { return mergePDFsTachytelic(pdfs); };
  // The return type is spelled out because the lambda returns two different types, the failure and
  // the NamedPDF, which return type deduction would reject.
  s.pageMerge = [](const std::vector<mergePDFFile>& files, const std::vector<mergePDFPage>& pages) -> Result<NamedPDF> {
    auto r = runILovePDFPageMerge(files, pages);
    if (!r) return fail(r.error());
    return NamedPDF{std::move(r->Data), std::move(r->Suggested)};
  };
  s.fallbackMerge = [](const std::vector<mergePDFFile>& files, const std::vector<mergePDFPage>& pages) -> Result<NamedPDF> {
    auto r = runFolvexMerge(files, pages);
    if (!r) return fail(r.error());
    return NamedPDF{std::move(r->Data), std::move(r->Suggested)};
  };
  s.iloveTool = [](const HttpClient& client, const std::string& path, const std::string& tool,
                   const nlohmann::json& options, bool preview) {
    return runILoveToolOnPDF(client, path, {tool}, options, preview);
  };
  s.toWord = [](const std::string& p) { return convertPDFToWordLocal(p); };
  s.toPowerPoint = [](const std::string& p) { return convertPDFToPowerPointLocal(p); };
  s.toExcel = [](const std::string& p) { return convertPDFToExcelLocal(p); };
  s.png2pdfClient = [] { return png2pdfNewClient(); };
  s.png2pdfUpload = png2pdfUploadImage;
  s.png2pdfStart = png2pdfConvert;
  s.png2pdfWait = png2pdfWaitReady;
  s.png2pdfDownload = png2pdfDownloadAll;
  return s;
}
