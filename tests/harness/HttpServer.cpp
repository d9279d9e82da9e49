/*
 * A loopback HTTP server answers fixed routes and counts every path it is asked for. Each accepted
 * socket is owned by sockets_ and answered once the whole request head has arrived, either with
 * the route's reply, a truncated reply, or silence.
 */
#include "tests/harness/HttpServer.h"

#include <QTcpSocket>

#include <stdexcept>

HttpServer::HttpServer()
{
    if (!server_.listen(QHostAddress::LocalHost))
        throw std::runtime_error("the test HTTP server cannot listen");
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // Clearing the parent leaves the unique_ptr in sockets_ as the socket's only owner.
            socket->setParent(nullptr);
            sockets_.emplace_back(socket);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        }
    });
}

HttpServer::~HttpServer() = default;

QString HttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

void HttpServer::answer(QTcpSocket* socket)
{
    // The request is accumulated in a property across readyRead calls, because the head can arrive
    // in pieces.
    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    // The path is the second space-separated token, so "GET /a HTTP/1.1" gives "/a".
    const QString path = QString::fromLatin1(request.split(' ').value(1));
    ++requests_[path];
    if (onRequest_)
        onRequest_(path);
    const auto found = routes_.constFind(path);
    const Route route = found == routes_.cend() ? Route{404, "not here"} : *found;
    // A Hang route is counted and reported but never answered or closed.
    if (route.behaviour == Behaviour::Hang)
        return;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(route.status) + (route.status == 200 ? " OK" : " Status") + "\r\n";
    if (!route.location.isEmpty())
        head += "Location: " + route.location + "\r\n";
    // DropMidBody declares twice the body's length and then closes the connection, so a client
    // sent 10 bytes against a Content-Length of 20 sees the body cut off.
    const qsizetype length = route.behaviour == Behaviour::DropMidBody ? route.body.size() * 2 : route.body.size();
    head += "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + route.body);
    socket->flush();
    socket->disconnectFromHost();
}
