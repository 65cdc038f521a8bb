/*
 * Runs FillDetailsList for each request on m_worker's thread, then passes the filled list, the
 * request's number and its file name to the deliver callback on that same thread.
 */
#include "DetailsReader.h"

#include "details/FillDetails.h"

namespace details {

DetailsReader::DetailsReader(Deliver deliver)
    : m_deliver(std::move(deliver)),
      m_worker([this](Request&& request) { read(std::move(request)); })
{}

DetailsReader::~DetailsReader() = default;

void DetailsReader::request(std::uint64_t number, const QString& fileName)
{
    m_worker.post(Request{number, fileName});
}

void DetailsReader::read(Request&& request)
{
    DetailsList list;
    FillDetailsList(request.fileName, list);
    m_deliver(request.number, request.fileName, list);
}

} // namespace details
