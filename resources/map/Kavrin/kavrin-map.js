// Route map of the playing recording. The player drives the page through four functions:
//   delPos()                      clears the route
//   addPos(lat, lng)              appends a position and follows it
//   addPosList(keep, positions)   keeps the route's first `keep` positions, appends the list
//                                 [[lat, lng], ...] and follows its last position
//   setAdminDistrictName(name)    shows the district of the current position
(function () {
  'use strict';

  // The zoom buttons are titled in the page's language, which the page gives on its map box.
  var box = document.getElementById('map');
  var map = L.map(box, { zoomControl: false, attributionControl: true, preferCanvas: true })
    .setView([36.5, 127.8], 7);
  L.control.zoom({
    zoomInTitle: box.dataset.zoomIn || 'Zoom in',
    zoomOutTitle: box.dataset.zoomOut || 'Zoom out'
  }).addTo(map);

  // Tiles come from OpenStreetMap; without a network the route still draws on the plain background.
  L.tileLayer('https://tile.openstreetmap.org/{z}/{x}/{y}.png', {
    maxZoom: 19,
    attribution: '&copy; <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a> contributors'
  }).addTo(map);

  var route = L.polyline([], { color: '#ED6E00', weight: 5, opacity: 0.9 }).addTo(map);
  var marker = null;
  var followZoom = 16;

  function positionMarker(latlng) {
    if (!marker) {
      marker = L.circleMarker(latlng, {
        radius: 8, color: '#ffffff', weight: 3, fillColor: '#ED6E00', fillOpacity: 1
      }).addTo(map);
    } else {
      marker.setLatLng(latlng);
    }
    marker.bringToFront();
  }

  window.delPos = function () {
    route.setLatLngs([]);
    if (marker) {
      map.removeLayer(marker);
      marker = null;
    }
  };

  // A position as the map takes it; null for one off the globe, which is dropped: the map
  // library would never return from a huge one.
  function toLatLng(lat, lng) {
    lat = Number(lat);
    lng = Number(lng);
    if (!isFinite(lat) || !isFinite(lng) || Math.abs(lat) > 90 || Math.abs(lng) > 180) return null;
    return L.latLng(lat, lng);
  }

  function follow(latlng, first) {
    positionMarker(latlng);
    if (first) {
      map.setView(latlng, Math.max(map.getZoom(), followZoom), { animate: false });
    } else {
      map.panTo(latlng, { animate: false });
    }
  }

  window.addPos = function (lat, lng) {
    var latlng = toLatLng(lat, lng);
    if (!latlng) return;
    var first = route.getLatLngs().length === 0;
    route.addLatLng(latlng);
    follow(latlng, first);
  };

  // A seek sends the route in one call: what the route holds beyond `keep` goes, the list
  // follows. The route is set once, so its cost does not grow with the number of positions.
  window.addPosList = function (keep, positions) {
    var held = route.getLatLngs();
    var count = Math.floor(Number(keep));
    var latlngs = held.slice(0, count >= 0 ? Math.min(count, held.length) : held.length);
    var first = latlngs.length === 0;
    var list = Array.isArray(positions) ? positions : [];
    for (var i = 0; i < list.length; ++i) {
      // A position the map cannot take loses only itself.
      try {
        var latlng = Array.isArray(list[i]) ? toLatLng(list[i][0], list[i][1]) : null;
        if (latlng) latlngs.push(latlng);
      } catch (e) {}
    }
    route.setLatLngs(latlngs);
    if (latlngs.length === 0) {
      if (marker) {
        map.removeLayer(marker);
        marker = null;
      }
      return;
    }
    follow(latlngs[latlngs.length - 1], first);
  };

  // The district name is shown as the player sends it, as the recording list shows it.
  var districtName = '';
  window.setAdminDistrictName = function (name) {
    var box = document.getElementById('district');
    if (!box) return;
    districtName = String(name === undefined || name === null ? '' : name);
    box.textContent = districtName;
    box.style.display = districtName ? 'block' : 'none';
  };

  // Read back by the player's tests: the route as [[lat, lng], ...].
  window.kavrinRoute = function () {
    return route.getLatLngs().map(function (p) { return [p.lat, p.lng]; });
  };
  // The district name as last received (empty on pages that show none).
  window.kavrinDistrict = function () {
    return districtName;
  };
})();
